#include "fuses/FuseFormFactory.h"

#include "fuses/Classic4433FusePage.h"
#include "fuses/GeneralFusePage.h"
#include "fuses/Mega103FusePage.h"
#include "fuses/Mega161FusePage.h"
#include "fuses/Tiny12FusePage.h"
#include "fuses/Tiny22FusePage.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace {

using Form = TFuseFormClass;

struct TCreatorRow {
    TFuseFormClass Page;
    TFuseFormCreator Create;
};

constexpr TCreatorRow Creators[] = {
    {Form::TBaseFuseForm, &TBaseFuseForm::CreateFuseForm},
    {Form::Tatmega128f, &Tatmega128f::CreateFuseForm},
};

constexpr TCreatorRow OlderFamilyCreators[] = {
    {Form::Tfmega103, &Tfmega103::CreateFuseForm},     {Form::Tftiny1011, &Tftiny1011::CreateFuseForm},
    {Form::Tftiny2, &Tftiny2::CreateFuseForm},         {Form::Tf8535tiny22, &Tf8535tiny22::CreateFuseForm},
    {Form::Tfmega83163, &Tfmega83163::CreateFuseForm},
};

template <std::size_t N> const TCreatorRow* RowOf(const TCreatorRow (&rows)[N], TFuseFormClass page) {
    const auto it = std::find_if(std::begin(rows), std::end(rows),
                                 [page](const TCreatorRow& row) { return row.Page == page; });
    return it == std::end(rows) ? nullptr : it;
}

} // namespace

TFuseFormCreator FuseFormCreatorOf(TFuseFormClass page) {
    if (const TCreatorRow* row = RowOf(Creators, page)) return row->Create;
    if (const TCreatorRow* row = RowOf(OlderFamilyCreators, page)) return row->Create;
    throw std::invalid_argument("No fuse page for this page class");
}

TBaseFuseForm* CreateFuseForm(TFuseFormClass page, const TFuseFormArgs& args) {
    return FuseFormCreatorOf(page)(args);
}
