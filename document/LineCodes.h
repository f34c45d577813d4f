// The code a document's lines cross between the file and the edit control in: a UTF-8
// document's lines are UTF-8, which the control holds as they are, so every character and
// byte they hold stays; so are an EUC document's, whose JIS X 0212 characters CP932 has no
// place for; those of SJIS and JIS are Shift_JIS (CP932). A line that cannot be written back
// from its text is kept with its bytes as read.
#pragma once

#include "codec/Codes.h"
#include "document/LineCodec.h"

#include <cstddef>
#include <string_view>

KanjiCode LineCodeFor(KanjiCode fileCode);
// About how many bytes the lines of fileBytes of a file in fileCode take in the code they
// cross in, judged by a sample of the file: an EUC character of two bytes takes three in
// UTF-8. The control makes room for the text before it comes: room too much is memory taken
// for nothing, too little makes it copy the text to grow.
std::size_t LineBytesFor(KanjiCode fileCode, std::size_t fileBytes, std::string_view sample);
// Of a code LineCodeFor gives.
const LineCodec& LineCodecFor(KanjiCode lineCode);
// What typed, pasted or dropped text of a document in fileCode becomes: cut to CP932 in the
// legacy codes, whatever code their lines cross in.
const LineCodec& EntryCodecFor(KanjiCode fileCode);
