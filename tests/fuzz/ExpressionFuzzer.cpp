// Designers' expressions, compiled against the names an object's expression
// sees in a loaded project and evaluated when they compile.
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "FuzzProject.h"
#include "actions/ExpressionUtils.h"
#include "core/StringObject.h"
#include "scene/GameObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    static std::vector<KS::ExpressionVariable> sNames = [&project] {
        std::vector<KS::ExpressionVariable> names;
        KS::ExpressionUtils::SetupExpressionMap(names, KS::Handle<KS::GameObject>(), project.Pool());
        return names;
    }();
    KS::Handle<KS::StringObject> text = KS::StringObject::CreateFromStdString(InputText(data, size), project.Pool());
    std::unique_ptr<KS::Expression> compiled;
    if (KS::ExpressionUtils::PreParseExpression(text, compiled, sNames, "fuzz") == 0 && compiled != nullptr) {
        compiled->Evaluate();
    }
    return 0;
}
