// The answers to what formulas read from above the formula machinery
// (calc/formula_reach_services.h), installed with the layer.
#pragma once

void InstallFormulaReach();
