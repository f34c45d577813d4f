// A failed file write: the errno and its text.
#pragma once

#include "platform/Exception.h"

#include <cstring>

class FileWriteError : public Exception {
public:
    explicit FileWriteError(int error) : Exception(std::strerror(error)), code(error) {}

    int Code() const { return code; }

private:
    int code;
};
