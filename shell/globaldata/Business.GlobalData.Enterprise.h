#pragma once

#include "Business.Enterprise.Dto.h"
#include "Zo.GlobalData.h"

using IEnterpriseGlobalDataListener = IGlobalDataListener<TEnterpriseDto>;

// The company record.
class TEnterpriseGlobalDataObserver
    : public ZoGlobalData::TGlobalDataObserver<TEnterpriseDto, IEnterpriseGlobalDataListener>
{};
