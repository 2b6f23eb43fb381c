// Everything of the engine in one include.
#pragma once

#include "brio/action.h"
#include "brio/audio.h"
#include "brio/base.h"
#include "brio/director.h"
#include "brio/event.h"
#include "brio/node.h"
#include "brio/particle.h"
#include "brio/progress.h"
#include "brio/render.h"
#include "brio/render_target.h"
#include "brio/resources.h"
#include "brio/scheduler.h"
#include "brio/store.h"
