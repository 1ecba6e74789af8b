#version 330 core
// Dual-filter upsample: eight taps on a ring spread by the amount.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;  // 1 / source size
uniform vec4 u_amount;

out vec4 o_color;

void main()
{
    vec2 d = u_pixelSize.xy * u_amount.x;
    vec2 uv = v_texcoord0;
    vec3 sum = texture(s_tex, uv + vec2(-2.0 * d.x, 0.0)).rgb + texture(s_tex, uv + vec2(2.0 * d.x, 0.0)).rgb +
               texture(s_tex, uv + vec2(0.0, -2.0 * d.y)).rgb + texture(s_tex, uv + vec2(0.0, 2.0 * d.y)).rgb;
    sum += (texture(s_tex, uv + vec2(-d.x, -d.y)).rgb + texture(s_tex, uv + vec2(d.x, -d.y)).rgb +
            texture(s_tex, uv + vec2(-d.x, d.y)).rgb + texture(s_tex, uv + vec2(d.x, d.y)).rgb) * 2.0;
    o_color = vec4(sum / 12.0, 1.0);
}
