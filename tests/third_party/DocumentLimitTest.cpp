// The edit control keeps positions in a document as ints: text that would take a document
// past them is refused, and the document stays whole. Before, a paste of a text of 1.3 GB
// onto itself wrapped the positions around and crashed the editor, losing what was unsaved.
// Covers third_party/qscintilla/patches/0020-refuse-past-int-positions.patch.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <forward_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The control's own headers, in the order its sources include them.
// clang-format off
#include "Platform.h"
#include "ILoader.h"
#include "ILexer.h"
#include "Scintilla.h"
#include "CharacterCategory.h"
#include "Position.h"
#include "SplitVector.h"
#include "Partitioning.h"
#include "RunStyles.h"
#include "CellBuffer.h"
#include "PerLine.h"
#include "CharClassify.h"
#include "Decoration.h"
#include "CaseFolder.h"
#include "Document.h"
// clang-format on

#include <gtest/gtest.h>

namespace {

TEST(DocumentLimitTest, TextPastTheLargestPositionIsRefused) {
    Scintilla::Document document(SC_DOCUMENTOPTION_STYLES_NONE);
    document.SetUndoCollection(false);
    // Filled to three bytes short of the largest position, in blocks of 256 MB, into room
    // made once (so that the test copies the text once).
    const Sci::Position full = INT_MAX - 3;
    document.Allocate(INT_MAX);
    const std::string block(std::size_t{1} << 28, 'a');
    while (document.Length() < full) {
        const Sci::Position length = std::min<Sci::Position>(
            static_cast<Sci::Position>(block.size()), full - document.Length());
        ASSERT_EQ(document.InsertString(document.Length(), block.data(), length), length);
    }
    EXPECT_EQ(document.InsertString(document.Length(), "\nxyz", 4), 0);
    EXPECT_EQ(document.Length(), full);
    EXPECT_EQ(document.LinesTotal(), 1);
    // What still fits goes in: a line end and a line, up to one short of the largest position.
    EXPECT_EQ(document.InsertString(full, "\nx", 2), 2);
    EXPECT_EQ(document.Length(), INT_MAX - 1);
    EXPECT_EQ(document.LinesTotal(), 2);
    EXPECT_EQ(document.LineStart(1), INT_MAX - 2);
    EXPECT_EQ(document.InsertString(document.Length(), "y", 1), 0);
    EXPECT_EQ(document.CharAt(document.Length() - 1), 'x');
}

} // namespace
