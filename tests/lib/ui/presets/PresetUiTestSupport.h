#pragma once

#include "ComponentEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>
