// The product's own names, which each of its programs gives platform/ at its start: the
// editor and zuvconv keep their files in the same folders.
#pragma once

#include "platform/ProgramIdentity.h"

inline ProgramIdentity ProductIdentity() {
    return {"zuvedit", "Z.U.V.Editorちゃん"};
}
