#version 330 core
// A screen fade through a mask image: the tint's alpha is the fade's
// progress, and a pixel is covered once the progress passes its mask value.
in vec2 v_texcoord0;

uniform sampler2D s_texColor;
uniform vec4 u_tintColor;

out vec4 o_color;

void main()
{
    float mask = texture(s_texColor, v_texcoord0).r;
    float progress = u_tintColor.a;
    float cover = progress >= 1.0 ? 1.0 : (progress <= 0.0 ? 0.0 : smoothstep(mask - 0.02, mask + 0.02, progress));
    // Premultiplied, as its blend state expects.
    o_color = vec4(u_tintColor.rgb * cover, cover);
}
