#pragma once
// Where the program's messages go. A POSIX program has its standard streams
// from whoever started it. A Windows GUI program has none: started from a
// console (cmd, PowerShell) it writes to that console; started from Explorer
// it keeps what it writes, and if it ends without ever having brought its
// video up (a start-up failure, a bad option, --help) shows that in a
// message box, so nothing is lost silently.
void attach_host_console();
