#include "scenes/PlayScene.h"
