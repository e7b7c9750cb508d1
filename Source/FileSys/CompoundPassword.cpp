/*
 * Derives a container's password field with PBKDF2-HMAC-SHA-256 through bcrypt.dll, which is
 * loaded at run time. System keeps one Cng for the process, AlgorithmHandle closes the provider
 * when Make leaves its scope, and Fail turns a bad status into an EOSError. Make checks Ready,
 * opens the provider, derives into the field and returns it.
 */
#include "FileSys/CompoundPassword.h"

#include <windows.h>
#include <bcrypt.h>

#include "Platform/SysUtils.h"

namespace {

// The salt is fixed: the field must come out the same for the same password on every machine.
constexpr char kSalt[] = "Glimmora stealth drive password field v1";

// bcrypt.dll is loaded when first needed, so the program links against nothing more.
struct Cng {
    using OpenFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE*, LPCWSTR, LPCWSTR, ULONG);
    using CloseFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, ULONG);
    using DeriveFn = NTSTATUS(WINAPI*)(BCRYPT_ALG_HANDLE, PUCHAR, ULONG, PUCHAR, ULONG, ULONGLONG, PUCHAR, ULONG, ULONG);
    HMODULE module = nullptr;
    OpenFn open = nullptr;
    CloseFn close = nullptr;
    DeriveFn derive = nullptr;

    Cng() {
        module = LoadLibraryW(L"bcrypt.dll");
        // Without the library every pointer stays null, so Ready is false and Make throws instead
        // of calling through null.
        if (!module) return;
        open = reinterpret_cast<OpenFn>(GetProcAddress(module, "BCryptOpenAlgorithmProvider"));
        close = reinterpret_cast<CloseFn>(GetProcAddress(module, "BCryptCloseAlgorithmProvider"));
        derive = reinterpret_cast<DeriveFn>(GetProcAddress(module, "BCryptDeriveKeyPBKDF2"));
    }
    bool Ready() const { return open && close && derive; }
};

const Cng& System() {
    // Built once, on the first call; nothing shown frees the module afterwards.
    static const Cng cng;
    return cng;
}

struct AlgorithmHandle {
    BCRYPT_ALG_HANDLE handle = nullptr;
    ~AlgorithmHandle() {
        // A handle is set only after open succeeded, which needed Ready, so close is present here.
        if (handle) System().close(handle, 0);
    }
};

[[noreturn]] void Fail(const char* what, NTSTATUS status) {
    throw EOSError(std::string("Cannot derive the password field (") + what + ", status " +
                   IntToHex(static_cast<unsigned long>(status), 8) + ")");
}

}  // namespace

TPasswordField TCompoundPbkdf2Field::Make(std::string_view password) const {
    const Cng& cng = System();
    if (!cng.Ready()) throw EOSError("Cannot derive the password field: the system's bcrypt.dll lacks PBKDF2");
    AlgorithmHandle alg;
    // PBKDF2 needs the provider in HMAC mode; without this flag the derive call fails.
    NTSTATUS st = cng.open(&alg.handle, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (!BCRYPT_SUCCESS(st)) Fail("BCryptOpenAlgorithmProvider", st);
    TPasswordField field{};
    // An empty password still passes a buffer with an address.
    UCHAR empty = 0;
    auto* pw = password.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(password.data()));
    // The salt's length leaves out the terminating NUL that sizeof counts.
    st = cng.derive(alg.handle, pw, ULONG(password.size()), reinterpret_cast<PUCHAR>(const_cast<char*>(kSalt)),
                    ULONG(sizeof kSalt - 1), kIterations, field.data(), ULONG(field.size()), 0);
    if (!BCRYPT_SUCCESS(st)) Fail("BCryptDeriveKeyPBKDF2", st);
    return field;
}

TPasswordField MakePasswordField(std::string_view password) { return TCompoundPbkdf2Field().Make(password); }
