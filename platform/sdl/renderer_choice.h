#pragma once
// Which of SDL's renderers draws the window, settled before it opens.
//
// Where OpenGL is drawn by the CPU (llvmpipe and friends, as under Xvfb or
// in a virtual machine), SDL's own software renderer straight into the
// window costs a fraction of what GL emulated on the CPU does, and loads
// nothing of Mesa (some 60 MB, 90 ms of start-up, a shader cache opened
// under the home folder). Where no GPU can be reached at all (Linux without
// a DRM render node) that is known without asking OpenGL; elsewhere a
// hidden probe window asks OpenGL for its renderer's name.
//
// The software path also keeps SDL from building its window framebuffer on
// an OpenGL context of its own (which remakes the window, too). A renderer
// the user asked for through SDL_RENDER_DRIVER is kept.
void choose_renderer();

// Sets what the software path needs; also for falling back to it.
void use_software_renderer();
