#version 330 core
// A lens over the centre: the sample moves towards or away from the centre
// by the squared distance, normalised so that the rim stays in place.
in vec2 v_texcoord0;

uniform sampler2D s_tex;
uniform vec4 u_sphere;        // 1 / s, b / s, x and y weights of the squared distance
uniform vec4 u_sphereCenter;  // uv

out vec4 o_color;

void main()
{
    vec2 d = v_texcoord0 - u_sphereCenter.xy;
    float r2 = d.x * d.x * u_sphere.z + d.y * d.y * u_sphere.w;
    vec2 uv = u_sphereCenter.xy + d * (u_sphere.x + u_sphere.y * r2);
    o_color = vec4(texture(s_tex, uv).rgb, 1.0);
}
