// The decoder of kept lines read in a kanji code: the form of a line's bytes as read in the
// code the document's lines cross the control's boundary in (see LineCodeFor).
#pragma once

#include "codec/Codes.h"
#include "document/DocumentModel.h"

// A kept JIS line is read from the shift state it was read in, so each converts on its own;
// one filter serves them all.
DocumentModel::KeptLineDecoder KeptLineDecoderFor(KanjiCode code, KanjiCode lineCode);
