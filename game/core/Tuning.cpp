#include "game/core/Tuning.h"
