#include "Platform/Core/AppIdentity.h"
#include "UI/VornalisApp.h"

int main(int argc, char *argv[])
{
    // The one thing a development build changes, set before anything reads it.
    AppIdentity::setDevelopmentBuild(VORNALIS_DEV_BUILD_FLAG);
    return VornalisApp::run(argc, argv);
}
