/*
 * Implements one extension's setting. Extensions are kept lower-cased and without leading dots,
 * and the codes go to and from the registry by name. LoadFromRegistry reads all three values
 * before it sets any field, so a read that throws partway leaves the entry unchanged.
 */
#include "settings/ZuvExtensionInfo.h"

#include "registry/BryRegistry.h"

namespace {

const char* const kExtensionName = "Extension";
const char* const kKanjiCodeName = "KanjiCode";
const char* const kNewlineTypeName = "NewlineType";

} // namespace

AnsiString ZuvExtensionInfo::NormalizeExtension(const AnsiString& text) {
    const AnsiString lower = AnsiLowerCase(text);
    // Text made only of dots, such as "..", has no other character, so it gives an empty
    // extension.
    const std::size_t start = lower.find_first_not_of('.');
    return start == AnsiString::npos ? AnsiString() : lower.substr(start);
}

void ZuvExtensionInfo::SetExtension(const AnsiString& text) {
    extension = NormalizeExtension(text);
}

void ZuvExtensionInfo::SetKanjiCodeName(const AnsiString& name) {
    kanjiCode = KanjiCodeNamed(name);
}

void ZuvExtensionInfo::SetNewlineTypeName(const AnsiString& name) {
    newlineType = NewlineTypeNamed(name);
}

void ZuvExtensionInfo::SaveToRegistry(BryRegistry* registry) {
    registry->WriteString(kExtensionName, extension);
    // Codes are written by name through NameOf; loading turns the names back into codes with
    // KanjiCodeNamed and NewlineTypeNamed.
    registry->WriteString(kKanjiCodeName, NameOf(kKanjiCodeNames, kanjiCode));
    registry->WriteString(kNewlineTypeName, NameOf(kNewlineTypeNames, newlineType));
}

void ZuvExtensionInfo::LoadFromRegistry(BryRegistry* registry) {
    const AnsiString storedExtension = registry->ReadString(kExtensionName);
    const AnsiString storedKanjiCode = registry->ReadString(kKanjiCodeName);
    const AnsiString storedNewlineType = registry->ReadString(kNewlineTypeName);
    // The setters run only after every read has succeeded.
    SetExtension(storedExtension);
    SetKanjiCodeName(storedKanjiCode);
    SetNewlineTypeName(storedNewlineType);
}
