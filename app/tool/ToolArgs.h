// The sub-commands' argument parser lives in platform/, where the tools
// of every folder can use it.
#pragma once

#include "platform/ToolArgs.h"
