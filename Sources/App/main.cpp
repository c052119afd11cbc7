#include "UI/VornalisApp.h"

int main(int argc, char *argv[])
{
    return VornalisApp::run(argc, argv);
}
