// The program's entry: everything happens in RunVennara (start-up, the
// main window's message loop, shutdown).
#include "app/startup.h"

int main(int argc, char** argv)
{
    return RunVennara(argc, argv);
}
