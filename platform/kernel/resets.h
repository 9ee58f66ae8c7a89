// The areas' parts of a fresh machine (internal to the platform layer).
// ResetForTest runs the kernel's own steps and, between them, the resets the
// areas above the kernel registered at start-up, stage by stage, so that the
// kernel never reaches up into them.
#pragma once

namespace plat {

// Where an area's reset runs among the kernel's steps, in this order.
enum class ResetStage {
    Windows,   // after the drives: windows, queues, timers, hooks, the clipboard, input
    Settings,  // after the clock, the version, the debug sink and the atoms: settings caches
    Drawing,   // after the file faults: drawing objects
    Ole,       // then the OLE state
    Sound,     // then the wave devices
    Sockets,   // then the sockets
};

// Registers an area's reset for a stage, once, at start-up (a namespace-
// scope object in the area's own file). Resets of one stage run in the
// order they were registered.
class ResetRegistration {
  public:
    ResetRegistration(ResetStage stage, void (*reset)());
};

}  // namespace plat
