/*
 * Reads and writes colour and opacity across three kinds of component that store them differently.
 * The getters ask for one kind after another and return the first found, while the setters hand
 * ChangeVisuals two small functions, one for images and one for plain colours, which it applies to
 * the whole component list. Each entry point checks its handle first and logs its own name when it
 * is invalid.
 */
#include "components/ObjectAppearance.h"

#include "components/PathComponent.h"
#include "components/RenderImageComponent.h"
#include "components/TextComponent.h"
#include "core/Log.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

bool CheckObject(const Handle<GameObject>& object, const char* operation)
{
    if (!object.Valid()) {
        KS_ERROR("%s: the object is not valid", operation);
        return false;
    }
    return true;
}

// Every visual in list order: an image through changeImage, a text box's or
// path's colour replaced by changeColor of it.
template <typename ImageChange, typename ColorChange>
void ChangeVisuals(const GameObject& object, ImageChange changeImage, ColorChange changeColor)
{
    for (const Handle<GameComponent>& component : object.GetComponentList()) {
        if (!component.Valid()) {
            continue;
        }
        // The type identifier picks the class, which is what makes the static casts below valid.
        switch (component->GetTypeIdentifier()) {
        case RenderImageComponent::kTypeIdentifier:
            changeImage(*static_cast<RenderImageComponent*>(component.Get()));
            break;
        case TextComponent::kTypeIdentifier: {
            TextComponent& text = *static_cast<TextComponent*>(component.Get());
            // The current colour is passed in, so a change can keep some of its channels, as
            // SetOpacity does.
            text.SetDefaultColor(changeColor(text.GetDefaultColor()));
            break;
        }
        case PathComponent::kTypeIdentifier: {
            PathComponent& path = *static_cast<PathComponent*>(component.Get());
            path.SetColor(changeColor(path.GetColor()));
            break;
        }
        default:
            break;
        }
    }
}

} // namespace

Color GetTintColor(const Handle<GameObject>& object)
{
    if (!CheckObject(object, "GetTintColor")) {
        return Color::WHITE;
    }
    if (Handle<RenderImageComponent> image = object->GetComponent<RenderImageComponent>(); image.Valid()) {
        return image->GetTint();
    }
    if (Handle<TextComponent> text = object->GetComponent<TextComponent>(); text.Valid()) {
        return text->GetDefaultColor();
    }
    if (Handle<PathComponent> path = object->GetComponent<PathComponent>(); path.Valid()) {
        return path->GetColor();
    }
    return Color::WHITE;
}

void SetTintColor(const Handle<GameObject>& object, const Color& color)
{
    if (!CheckObject(object, "SetTintColor")) {
        return;
    }
    // The old colour is ignored here, since the new one replaces it whole.
    ChangeVisuals(
        *object, [&color](RenderImageComponent& image) { image.SetTint(color); },
        [&color](const Color&) { return color; });
}

float GetOpacity(const Handle<GameObject>& object)
{
    if (!CheckObject(object, "GetOpacity")) {
        return 1.0f;
    }
    // An image has an opacity of its own, so its tint's alpha is not consulted.
    if (Handle<RenderImageComponent> image = object->GetComponent<RenderImageComponent>(); image.Valid()) {
        return image->GetOpacity();
    }
    // Without an image the tint is the text box's or path's colour, or white.
    return GetTintColor(object).a;
}

void SetOpacity(const Handle<GameObject>& object, float opacity)
{
    if (!CheckObject(object, "SetOpacity")) {
        return;
    }
    ChangeVisuals(
        *object, [opacity](RenderImageComponent& image) { image.SetOpacity(opacity); },
        [opacity](Color color) {
            // The colour arrives by value, so this edits a copy: red (1, 0, 0, 1) with opacity 0.5
            // comes back as (1, 0, 0, 0.5).
            color.a = opacity;
            return color;
        });
}

} // namespace KS
