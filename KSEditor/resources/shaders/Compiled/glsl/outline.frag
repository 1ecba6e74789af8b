#version 330 core
// Composites an outline and a drop shadow from a spread distance image:
// the outline covers what lies within its width of the outlined meshes, the
// shadow is their shape moved by the offset and softened; neither covers the
// meshes themselves, which are drawn over it.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;  // r, g: distance in pixels (whole / 255, fraction); b: coverage
uniform vec4 u_tintColor;      // outline colour; alpha 0 for no outline
uniform vec4 u_outlineParams;  // width in pixels, 1 / capture size
uniform vec4 u_shadowColor;
uniform vec4 u_shadowParams;   // offset in uv, softness in pixels

out vec4 o_color;

float Distance(vec4 texel)
{
    return texel.r * 255.0 + texel.g;
}

void main()
{
    vec4 here = texture(s_texColor, v_texcoord0);
    float uncovered = 1.0 - here.b;
    float outline = clamp(u_outlineParams.x + 1.0 - Distance(here), 0.0, 1.0) * u_tintColor.a * uncovered;
    vec2 shadowUV = v_texcoord0 - u_shadowParams.xy;
    float shadow = 0.0;
    if (shadowUV.x >= 0.0 && shadowUV.y >= 0.0 && shadowUV.x <= 1.0 && shadowUV.y <= 1.0) {
        float d = Distance(texture(s_texColor, shadowUV));
        shadow = (1.0 - smoothstep(0.0, u_shadowParams.z + 1.0, d)) * u_shadowColor.a * uncovered;
    }
    float alpha = outline + shadow * (1.0 - outline);
    vec3 colour = (u_tintColor.rgb * outline + u_shadowColor.rgb * shadow * (1.0 - outline)) / max(alpha, 1e-5);
    o_color = vec4(colour, alpha);
}
