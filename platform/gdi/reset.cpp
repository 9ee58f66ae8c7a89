// A fresh machine's drawing objects: every object but the stock ones goes.
#include "gdi/gdi_objects.h"
#include "kernel/resets.h"

namespace plat::gdi {
namespace {

const ResetRegistration kDrawingReset{ResetStage::Drawing, DropObjects};

}  // namespace
}  // namespace plat::gdi
