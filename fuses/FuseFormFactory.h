#pragma once
// Creating the page that the device table names for a device.

#include "fuses/BaseFusePage.h"
#include "model/Device.h"

using TFuseFormCreator = TBaseFuseForm* (*)(const TFuseFormArgs& args);

// The creator of each page class.
TFuseFormCreator FuseFormCreatorOf(TFuseFormClass page);
// A page of the class, owned by args.Owner.
TBaseFuseForm* CreateFuseForm(TFuseFormClass page, const TFuseFormArgs& args);
