// The code a document's lines cross between the file and the edit control in: a UTF-8
// document's lines are UTF-8, which the control holds as they are, so every character and
// byte they hold stays; the legacy codes' lines are Shift_JIS (CP932), with the bytes of a
// line that cannot be written back from it kept as read.
#pragma once

#include "codec/Codes.h"
#include "document/LineCodec.h"

KanjiCode LineCodeFor(KanjiCode fileCode);
// Of a code LineCodeFor gives.
const LineCodec& LineCodecFor(KanjiCode lineCode);
