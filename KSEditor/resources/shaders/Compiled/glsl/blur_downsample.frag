#version 330 core
// Dual-filter downsample: the centre and four diagonal taps spread by the
// amount; repeated down the pyramid it approaches a Gaussian.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;  // 1 / source size
uniform vec4 u_amount;

out vec4 o_color;

void main()
{
    vec2 d = u_pixelSize.xy * u_amount.x;
    vec3 sum = texture(s_tex, v_texcoord0).rgb * 4.0;
    sum += texture(s_tex, v_texcoord0 + vec2(-d.x, -d.y)).rgb + texture(s_tex, v_texcoord0 + vec2(d.x, -d.y)).rgb +
           texture(s_tex, v_texcoord0 + vec2(-d.x, d.y)).rgb + texture(s_tex, v_texcoord0 + vec2(d.x, d.y)).rgb;
    o_color = vec4(sum / 8.0, 1.0);
}
