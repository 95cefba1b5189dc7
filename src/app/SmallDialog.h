#pragma once
// The small dialogs' base lives with the platform's dialog parts, where the graph's
// dialogs reach it too.
#include "platform/qt/SmallDialog.h"
