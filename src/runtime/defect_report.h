// The part of the runtime that knows the big-integer library's defects: the
// raise hook that records where a defect was raised. Kept apart from
// runtime.h so that a program without the library links the runtime alone.
#ifndef BIGINTS_RUNTIME_DEFECT_REPORT_H
#define BIGINTS_RUNTIME_DEFECT_REPORT_H

#include "bigints/bigints.h"
#include "src/runtime/runtime.h"

namespace runtime {

// Every defect the library builds from now on records the active calls.
inline void installDefectReporting() noexcept {
#ifndef BIGINTS_RUNTIME_NO_CALL_TRACKING
  bigints::Defect::setRaiseHook(&recordRaisePoint);
#endif
}

}  // namespace runtime

#endif  // BIGINTS_RUNTIME_DEFECT_REPORT_H
