// SCAFFOLD: replaced by the scripted-session runner.
int main() { return 2; }
