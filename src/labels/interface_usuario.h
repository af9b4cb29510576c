#pragma once

#include <functional>

// Runs a step on the user-interface thread and returns once it has run; on
// that thread itself (or without an application) it runs at once. Anything
// the step throws is swallowed: screen feedback never stops a label run.
void ExecutarNaInterface(const std::function<void()> &passo);

// Queues a step to the user-interface thread and returns at once, for
// feedback the run must not wait on; on that thread itself (or without an
// application) it runs at once. Anything the step throws is swallowed.
void ExecutarNaInterfaceSemEspera(std::function<void()> passo);
