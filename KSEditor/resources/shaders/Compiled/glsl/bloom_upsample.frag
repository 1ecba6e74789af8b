#version 330 core
// Doubles a level with a 3 x 3 tent filter; added onto the next larger level.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;  // 1 / source size
uniform vec4 u_intensity;

out vec4 o_color;

vec3 Tent(sampler2D source, vec2 uv, vec2 d)
{
    vec3 sum = texture(source, uv).rgb * 4.0;
    sum += (texture(source, uv + vec2(-d.x, 0.0)).rgb + texture(source, uv + vec2(d.x, 0.0)).rgb +
            texture(source, uv + vec2(0.0, -d.y)).rgb + texture(source, uv + vec2(0.0, d.y)).rgb) * 2.0;
    sum += texture(source, uv + vec2(-d.x, -d.y)).rgb + texture(source, uv + vec2(d.x, -d.y)).rgb +
           texture(source, uv + vec2(-d.x, d.y)).rgb + texture(source, uv + vec2(d.x, d.y)).rgb;
    return sum / 16.0;
}

void main()
{
    o_color = vec4(Tent(s_tex, v_texcoord0, u_pixelSize.xy), 1.0);
}
