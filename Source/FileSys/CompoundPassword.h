// The 64-byte password field of a container header. Only a one-way derivation of the password
// is stored; the container's contents are not enciphered.
#pragma once

#include <string_view>

#include "FileSys/CompoundFormat.h"

// Derives the field from a password of any length: deterministic and keyless.
class ICompoundPasswordField {
public:
    virtual ~ICompoundPasswordField() = default;
    virtual TPasswordField Make(std::string_view password) const = 0;
};

// PBKDF2-HMAC-SHA-256 of the UTF-8 password through the system's CNG, with a fixed salt.
class TCompoundPbkdf2Field : public ICompoundPasswordField {
public:
    // About 20 ms a derivation on the machines the program is tested on.
    static constexpr unsigned long kIterations = 7000;
    TPasswordField Make(std::string_view password) const override;
};

TPasswordField MakePasswordField(std::string_view password);
