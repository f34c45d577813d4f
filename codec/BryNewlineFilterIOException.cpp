/*
 * Builds the error carrying an errno value, or 0, and its message.
 */
#include "codec/BryNewlineFilterIOException.h"

#include <utility>

BryNewlineFilterIOException::BryNewlineFilterIOException(int code, AnsiString message)
    : errorCode(code), errorMessage(std::move(message)) {}
