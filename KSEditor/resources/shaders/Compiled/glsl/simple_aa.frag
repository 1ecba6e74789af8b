#version 330 core
// Scaled pixel art without shimmer: texels stay sharp inside and blend over
// one screen pixel at their edges.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;
uniform vec4 u_textureSize;  // width, height, 1 / width, 1 / height

out vec4 o_color;

void main()
{
    vec2 texel = v_texcoord0 * u_textureSize.xy;
    vec2 seam = floor(texel + 0.5);
    vec2 width = max(fwidth(texel), vec2(1e-5));
    texel = seam + clamp((texel - seam) / width, -0.5, 0.5);
    o_color = texture(s_texColor, texel * u_textureSize.zw) * v_color0;
}
