#include "fuses/FuseFormFactory.h"

#include "fuses/atmega128.h"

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

// The pages of the older device families are not built yet: until each has its own class, its
// devices get the lock-mode page of the base. Replace a row's creator when its page lands.
constexpr TCreatorRow OlderFamilyCreators[] = {
    {Form::Tfmega103, &TBaseFuseForm::CreateFuseForm},   {Form::Tftiny1011, &TBaseFuseForm::CreateFuseForm},
    {Form::Tftiny2, &TBaseFuseForm::CreateFuseForm},     {Form::Tf8535tiny22, &TBaseFuseForm::CreateFuseForm},
    {Form::Tfmega83163, &TBaseFuseForm::CreateFuseForm},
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
