#pragma once

#include <QString>

// FFmpeg's text for an error code.
QString ffmpegErrorText(int code);
