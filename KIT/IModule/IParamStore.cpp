/*
 * AddParams appends new default parameters, which the destructor deletes.
 */
#include "KIT/IModule/IParamStore.h"

IParamStore::~IParamStore() { mParams.Empty(true); }

void IParamStore::AddParams(int count) {
  for (int i = 0; i < count; ++i) mParams.Add(new IParam);
}
