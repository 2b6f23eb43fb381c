// The engine demo scene the desktop app shows with --demo instead of the game.
#pragma once

#include "brio/node.h"

brio::Ptr<brio::Scene> createDemoScene();
