// The screen's resolution and the size of the layout tools' selection
// handles that follows from it, taken into SupportState() at start-up.
#pragma once

void InitScreenUnits();
