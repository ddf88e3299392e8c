#pragma once
// Fixtures of the form tests: a program folder per case (see tests/core) and pictures of the
// forms (FormPicture.h).

#include "../core/CoreTempFolder.h"
#include "FormPicture.h"
