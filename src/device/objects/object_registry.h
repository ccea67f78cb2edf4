// The global state of the 3D objects, all under the object lock (a critical section of its
// own, recursive): the object list, the container list and the key index from an upper-cased
// name to the objects that carry it, in the order they entered.
#pragma once

#include <list>
#include <string>

#include "platform/kernel/sync.h"

namespace tovrane {

class D3DMesh;
class D3DObject;

CRITICAL_SECTION* GetObjectLock();

struct ObjectLockScope {
  ObjectLockScope() { EnterCriticalSection(GetObjectLock()); }
  ~ObjectLockScope() { LeaveCriticalSection(GetObjectLock()); }
  ObjectLockScope(const ObjectLockScope&) = delete;
  ObjectLockScope& operator=(const ObjectLockScope&) = delete;
};

// The lists; read or change them under the object lock.
std::list<D3DObject*>& ObjectList();
std::list<D3DMesh*>& ContainerList();

// The key index. A new entry goes after the entries of the same key.
void IndexObject(const std::u16string& key, D3DObject* object);
// Removes the object's entry under that key, if there is one.
void UnindexObject(const std::u16string& key, D3DObject* object);
// The first object of the key, or null.
D3DObject* FindIndexed(const std::u16string& key);
void ClearObjectIndex();

}  // namespace tovrane
