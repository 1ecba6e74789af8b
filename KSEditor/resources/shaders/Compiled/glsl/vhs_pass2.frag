#version 330 core
// The screen: an optional bulge, scan lines and a flickering vignette.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_pixelSize;   // 1 / size, size
uniform vec4 u_time;        // tape frame, seconds
uniform vec4 u_parameters;  // vignette on, vignette flicker, scan lines on, screen distortion on

out vec4 o_color;

void main()
{
    vec2 uv = v_texcoord0;
    if (u_parameters.w > 0.0) {
        vec2 d = uv - 0.5;
        uv = 0.5 + d * (1.0 + dot(d, d) * 0.25);
    }
    vec3 colour = texture(s_tex, uv).rgb;
    if (uv.x < 0.0 || uv.x > 1.0 || uv.y < 0.0 || uv.y > 1.0) {
        colour = vec3(0.0);
    }
    if (u_parameters.z > 0.0) {
        colour *= 0.85 + 0.15 * step(0.5, fract(uv.y * u_pixelSize.w * 0.5));
    }
    if (u_parameters.x > 0.0) {
        vec2 d = uv - 0.5;
        float flicker = 1.0 + u_parameters.y * 0.05 * sin(u_time.y * 50.0);
        colour *= clamp(1.0 - dot(d, d) * 1.6 * flicker, 0.0, 1.0);
    }
    o_color = vec4(colour, 1.0);
}
