// A plug-in's parameters and the lock that guards their values: what the
// plug-in base holds and what code that only reads and writes parameters
// needs of it. Each parameter is owned here and deleted with the store.
#pragma once

#include "KIT/IModule/IParam.h"
#include "KIT/mutex.h"
#include "KIT/ptrlist.h"

class IParamStore {
 public:
  IParamStore() = default;
  IParamStore(const IParamStore&) = delete;
  IParamStore& operator=(const IParamStore&) = delete;
  virtual ~IParamStore();

  int NParams() const { return mParams.GetSize(); }
  IParam* GetParam(int index) const { return mParams.Get(index); }  // null outside the list
  KIT_Mutex* GetMutex() { return &mMutex; }
  // Appends count parameters, each as a default IParam.
  void AddParams(int count);

 protected:
  KIT_PtrList<IParam> mParams;
  KIT_Mutex mMutex{kLockRankPlug};  // the plug-in's lock (KIT/lockrank.h)
};
