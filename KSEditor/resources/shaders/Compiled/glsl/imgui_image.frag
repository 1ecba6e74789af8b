#version 330 core
// An image shown at one mip level: x of u_imageLodEnabled is the level, y is 1 when it applies.
in vec2 v_texcoord0;
in vec4 v_color0;

uniform sampler2D s_tex;
uniform vec4 u_imageLodEnabled;

out vec4 o_color;

void main()
{
    vec4 texel = u_imageLodEnabled.y > 0.5 ? textureLod(s_tex, v_texcoord0, u_imageLodEnabled.x)
                                           : texture(s_tex, v_texcoord0);
    o_color = texel * v_color0;
}
