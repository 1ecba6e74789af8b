#version 330 core
// Glyph atlases hold coverage only, sampled as alpha.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_texColor;

out vec4 o_color;

void main()
{
    o_color = vec4(v_color0.rgb, v_color0.a * texture(s_texColor, v_texcoord0).a);
}
