#include "FileSys/CFSErrors.h"

// Maps each container fault to a file-system exception, chosen partly by what the caller was
// doing. Every path throws.
void RaiseCfsError(const ECompoundError& e, TCfsAction action) {
    const std::string& m = e.Message();
    switch (e.Fault()) {
    case TCompoundFault::Corrupt:
        throw EFSysCorruptFile(m);
    case TCompoundFault::ReadOnly:
        throw EStreamError(m);
    case TCompoundFault::NameTaken:
    case TCompoundFault::InvalidName:
        // While making a folder or file, a taken name is a make-directory error and an invalid
        // name a plain file-system error.
        if (action == TCfsAction::MakeFolder || action == TCfsAction::MakeFile) {
            if (e.Fault() == TCompoundFault::NameTaken) throw EFSysMkDirError(m);
            throw EFSysError(m);
        }
        if (action == TCfsAction::Rename) throw EFSysRenameError(m);
        throw EFSysError(m);
    case TCompoundFault::Gone:
        if (action == TCfsAction::Delete) throw EFSysDeleteError(m);
        throw EFSysError(m);
    default:
        throw EFSysError(m);
    }
}
