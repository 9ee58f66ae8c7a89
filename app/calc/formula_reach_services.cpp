// The installed answers to what formulas read from the layers above.
#include "app/calc/formula_reach_services.h"

namespace {

FormulaReachServices g_firstForm;
FormulaReachServices* g_installed = nullptr;

}  // namespace

FormulaReachServices& FormulaReach() {
    return g_installed ? *g_installed : g_firstForm;
}

FormulaReachServices* InstallFormulaReachServices(FormulaReachServices* services) {
    FormulaReachServices* previous = g_installed;
    g_installed = services;
    return previous;
}
