// Security descriptors for files: only "the owner alone" means anything here.
#include "win/security.h"

#include "win/errors.h"

// Lets a caller describe a file's protection and reduces that description to one yes or no answer.
// A descriptor and an ACL are initialised separately, then joined, and OwnerOnly reads the
// outcome. The descriptor stores just a pointer to the ACL, so the ACL must live as long as the
// descriptor is used. Joining relies on the revision written at initialisation, so that comes
// first.
extern "C" BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR sd, DWORD revision) {
    if (!sd || revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *sd = SECURITY_DESCRIPTOR{};
    sd->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

extern "C" BOOL WINAPI InitializeAcl(PACL acl, DWORD length, DWORD revision) {
    if (!acl || revision != ACL_REVISION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (length < sizeof(ACL)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    *acl = ACL{};
    acl->AclRevision = ACL_REVISION;
    acl->AclSize = WORD(length);
    return TRUE;
}

extern "C" BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR sd, BOOL present, PACL dacl,
                                                 BOOL) {
    if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Only the present bit changes; other control bits stay.
    sd->Control = WORD(present ? sd->Control | SE_DACL_PRESENT : sd->Control & ~SE_DACL_PRESENT);
    sd->Dacl = present ? dacl : nullptr;
    return TRUE;
}

namespace plat {

// An ACL that is present but has no entries gives true; a missing or null one gives false.
bool OwnerOnly(const SECURITY_ATTRIBUTES* attributes) {
    if (!attributes || !attributes->lpSecurityDescriptor) return false;
    const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor);
    return sd->Revision == SECURITY_DESCRIPTOR_REVISION && (sd->Control & SE_DACL_PRESENT) &&
           sd->Dacl && sd->Dacl->AceCount == 0;
}

}  // namespace plat
