// Security descriptors, as far as files use them: a descriptor whose access
// list is present and grants no one (an empty ACL) makes CreateFileA create
// the file for its owner alone (read and write by the owner, nothing for
// others). Any other descriptor, or none, leaves the default access. The
// host keeps no access entries, so an ACL holds only its header.
//
// Thread: any thread.
#pragma once

#include "win/types.h"

#define SECURITY_DESCRIPTOR_REVISION 1
#define ACL_REVISION 2
#define SE_DACL_PRESENT 0x0004

struct ACL {
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
typedef ACL* PACL;

struct SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    LPVOID Owner;
    LPVOID Group;
    PACL Sacl;
    PACL Dacl;
};
typedef SECURITY_DESCRIPTOR* PSECURITY_DESCRIPTOR;

extern "C" {
// FALSE with ERROR_INVALID_PARAMETER for another revision or no descriptor.
WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                    DWORD dwRevision);
// FALSE with ERROR_INSUFFICIENT_BUFFER for a size below the header's.
WINBASEAPI BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision);
WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                 BOOL bDaclPresent, PACL pDacl,
                                                 BOOL bDaclDefaulted);
}

namespace plat {
// Whether the attributes ask for a file of its owner alone.
bool OwnerOnly(const SECURITY_ATTRIBUTES* attributes);
}  // namespace plat
