#version 330 core
// The scene plus its glow, scaled by the intensity.
in vec2 v_texcoord0;

uniform sampler2D s_albedo;  // a copy of the scene
uniform sampler2D s_light;   // the half-size glow
uniform vec4 u_pixelSize;    // 1 / glow size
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
    vec3 scene = texture(s_albedo, v_texcoord0).rgb;
    o_color = vec4(scene + Tent(s_light, v_texcoord0, u_pixelSize.xy) * u_intensity.x, 1.0);
}
