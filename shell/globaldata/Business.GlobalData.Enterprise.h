#pragma once

#include "Business.Enterprise.Dto.h"
#include "Zo.GlobalData.Observer.h"

using IEnterpriseGlobalDataListener = IGlobalDataListener<TEnterpriseDto>;

// The company record.
class TEnterpriseGlobalDataObserver : public TGlobalDataObserver<TEnterpriseDto, IEnterpriseGlobalDataListener>
{};
