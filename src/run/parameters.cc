#include "run/parameters.h"

namespace vortalux {

void read_parameters(RunState&) {}  // placeholder until the reader is written

}  // namespace vortalux
